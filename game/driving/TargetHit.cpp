/*
 * Subtracts damage from a health value and mirrors it to an optional label; the value is not
 * clamped, so 50 less 60 reads -10.
 */
#include "game/driving/TargetHit.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"

namespace cv {

void TargetHit::TakeDemage(float amount) {
    health -= amount;
    if (Health) Health->text = Str(health);
    if (health <= 0) Log::Info("Die");
}

CV_REGISTER_CLASS(TargetHit) {
    r.Field("health", &TargetHit::health).Field("Health", &TargetHit::Health);
    r.Op("TakeDemage", &TargetHit::TakeDemage);
}

} // namespace cv
