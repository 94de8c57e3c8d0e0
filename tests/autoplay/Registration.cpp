// Every module, as the executable registers them, once before the first test.
#include <tests/support/Registration.h>

#include <app/App.h>

SL_TEST_REGISTRATION(sl::RegisterModules(registry));
