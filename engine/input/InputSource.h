#pragma once
// Whatever feeds the input model from outside the scripts: the window (mouse, touch, keyboard, gamepad, the
// accelerometer) or a replay. The model polls each source at the start of every frame; a source pushes what
// happened since the last poll through the model's feeding calls.
namespace cv {

class InputModel;

class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void Poll(InputModel& model) = 0;
};

} // namespace cv
