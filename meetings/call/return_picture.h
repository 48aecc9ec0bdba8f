#pragma once
// One return picture as a call's encoder takes it: the media layer's NV12
// picture (meetings/media/nv12_picture.h), stamped on the steady clock.
#include "meetings/media/nv12_picture.h"

namespace kvn::call {

using ReturnPicture = telemost::Nv12Picture;

}  // namespace kvn::call
