// placeholder until the output stage tests are written
#include "carte.h"
#include <gtest/gtest.h>
