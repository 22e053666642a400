#include "app/fmMain.h"
