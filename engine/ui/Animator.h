#pragma once
// An animation state holder: named bool parameters that scripts raise and lower and the renderer's animations
// read ("IconsChanged"). Only the parameters live here; what they animate is the renderer's business.
#include <map>
#include <string>

#include "engine/core/Component.h"

namespace cv {

class Animator : public Component {
  public:
    // Declares a parameter with its start value (scene content).
    void AddBool(const std::string& name, bool initial = false) { bools_[name] = initial; }
    // Setting a parameter that was not declared declares it.
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    // An undeclared parameter reads false.
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return bools_.count(name) > 0; }
    const std::map<std::string, bool>& Bools() const { return bools_; }

  private:
    std::map<std::string, bool> bools_;
};

} // namespace cv
