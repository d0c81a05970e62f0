#include "platform/ui/graphics.h"
