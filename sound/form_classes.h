#pragma once
// The sound components a form description may name, by the name it gives them, as
// platform/ui/form_classes.h has the platform's: one row each, X(name, type).
#include "sound/KitSnd.h"
#include "sound/kitslib.h"

#define VOSTREL_SOUND_FORM_CLASSES(X) \
    X(TKitAudio, TKitAudio)           \
    X(TKitSoundLib, TKitSoundLib)
