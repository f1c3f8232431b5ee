/*
 * Brings up analytics in steps: Start requests the dependency check, OnDependencies receives its
 * status, and InitializeFirebase enables collection and opens the gate that LogEvent tests. The
 * instance pointer and the gate flag are static, so they are shared by the whole process.
 */
#include "game/ads/FireBaseInitialization.h"

#include "engine/core/Helpers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/ads/AdsRuntime.h"
#include "game/ads/SdkValues.h"

namespace cv {

FireBaseInitialization* FireBaseInitialization::Instance = nullptr;
bool FireBaseInitialization::firebaseInitialized = false;

void FireBaseInitialization::Awake() {
    Instance = this;
}

void FireBaseInitialization::OnDestroy() {
    // Only the current holder clears the pointer, so destroying an older object does not wipe out
    // a newer one's claim.
    if (Instance == this) Instance = nullptr;
}

void FireBaseInitialization::Start() {
    // The object has to survive scene changes, as the check may finish later and events are logged
    // through it.
    DontDestroyOnLoad(gameObject());
    kits::Analytics& analytics = AdsRuntime::Get().AnalyticsSdk();
    // The continuation is moved to the main thread because OnDependencies writes plain fields and
    // the life_ guard is valid only there.
    analytics.CheckAndFixDependencies(analytics.ContinueOnMainThread(
        life_.Guard([this](kits::DependencyStatus status) { OnDependencies(status); })));
}

void FireBaseInitialization::OnDependencies(kits::DependencyStatus status) {
    // The status is stored before the test, so a failed check can still be read from the field.
    dependencyStatus = status;
    if (status == kits::DependencyStatus::Available) {
        InitializeFirebase();
        return;
    }
    Log::Error("Could not resolve all Firebase dependencies: " +
               std::string(kits::DependencyStatusName(status)));
}

void FireBaseInitialization::InitializeFirebase() {
    AdsRuntime::Get().AnalyticsSdk().SetAnalyticsCollectionEnabled(true);
    // Set last, so no event is forwarded before collection has been switched on.
    firebaseInitialized = true;
}

void FireBaseInitialization::LogEvent(const std::string& info) {
    if (!firebaseInitialized) return;
    AdsRuntime::Get().AnalyticsSdk().LogEvent(info);
}

CV_REGISTER_CLASS(FireBaseInitialization) {
    // Claims Instance before anything else in the start-up scene can log an event.
    r.Priority(-100);
    r.Static("Instance", &FireBaseInitialization::Instance);
    r.Static("firebaseInitialized", &FireBaseInitialization::firebaseInitialized);
    r.Field("dependencyStatus", &FireBaseInitialization::dependencyStatus);
    r.Op("InitializeFirebase", &FireBaseInitialization::InitializeFirebase);
    r.Op("LogEvent", &FireBaseInitialization::LogEvent);
    r.ResetStatics([] {
        FireBaseInitialization::Instance = nullptr;
        FireBaseInitialization::firebaseInitialized = false;
    });
}

} // namespace cv
