#pragma once
// UI events keep pointers to scene objects across frames (the selection, a pressed control, a button's bound
// target); an object may be destroyed and freed in between. These look the pointer up among the live objects
// of the loaded scenes before it is used: cheap next to the rare events that need it.
#include <string>

namespace cv {

class Component;
class GameObject;

bool IsLiveObject(const GameObject* go);
bool IsLiveComponent(const Component* c);
// "/Root/Child" of an object, for messages.
std::string ObjectPath(const GameObject* go);

} // namespace cv
