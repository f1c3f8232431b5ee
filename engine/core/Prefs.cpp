/*
 * Forwards each read and write to the store of whichever engine is current at the call; without
 * one, reads return the caller's default and writes are dropped.
 */
#include "engine/core/Prefs.h"

#include "engine/core/Engine.h"
#include "engine/store/PrefsStore.h"

namespace cv {

int32_t Prefs::GetInt(const std::string& key, int32_t def) {
    Engine* e = Engine::Current();
    return e ? e->Prefs().GetInt(key, def) : def;
}
void Prefs::SetInt(const std::string& key, int32_t v) {
    if (Engine* e = Engine::Current()) e->Prefs().SetInt(key, v);
}
float Prefs::GetFloat(const std::string& key, float def) {
    Engine* e = Engine::Current();
    return e ? e->Prefs().GetFloat(key, def) : def;
}
void Prefs::SetFloat(const std::string& key, float v) {
    if (Engine* e = Engine::Current()) e->Prefs().SetFloat(key, v);
}

} // namespace cv
