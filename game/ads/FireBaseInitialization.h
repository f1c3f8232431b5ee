#pragma once
// The analytics start-up: checks the analytics SDK's dependencies when it starts, switches collection on when
// they are available and from then on forwards named events. Events logged before that, or after a failed
// check, are dropped.
#include <string>

#include "engine/core/Component.h"
#include "game/ads/LifeToken.h"
#include "kits/analytics/DependencyStatus.h"

namespace cv {

class FireBaseInitialization : public Behaviour {
  public:
    static FireBaseInitialization* Instance;
    static bool firebaseInitialized;
    kits::DependencyStatus dependencyStatus = kits::DependencyStatus::UnavailableOther;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitializeFirebase();
    void LogEvent(const std::string& info);

  private:
    void OnDependencies(kits::DependencyStatus status);

    LifeToken life_;
};

} // namespace cv
