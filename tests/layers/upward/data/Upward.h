#pragma once

// Reaches up from the data store into the main window: the layer check must refuse it.
#include "shell/HauptForm.h"
