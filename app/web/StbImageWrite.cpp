// Debian's stb is a shared library on the desktop; the browser build compiles the one writer it uses in.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
