/*
 * Compares each target's two health records and passes the difference on as damage, so repeated
 * calls with no new shot change nothing.
 */
#include "game/driving/TargetHealthSync.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/driving/NavMeshManager.h"
#include "game/driving/TargetHit.h"

namespace cv {

void TargetHealthSync::Refresh() {
    for (GameObject* g : targets) {
        auto* man = g ? g->GetComponent<NavMeshManager>() : nullptr;
        auto* hit = g ? g->GetComponent<TargetHit>() : nullptr;
        if (!man || !hit) continue;
        // With hit at 100 and counters at 80 and 95, lost is 20; the next Refresh finds 0.
        float lost = hit->health - std::min(man->health_01, man->health_02);
        if (lost > 0) hit->TakeDemage(lost);
    }
}

CV_REGISTER_CLASS(TargetHealthSync) {
    r.Field("targets", &TargetHealthSync::targets);
    r.Op("Refresh", &TargetHealthSync::Refresh);
}

} // namespace cv
