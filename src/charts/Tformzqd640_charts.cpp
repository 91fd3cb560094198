#include "app/Tformzqd640.h"
