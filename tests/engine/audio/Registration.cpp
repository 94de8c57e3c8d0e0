// The modules these tests use, registered once before the first test.
#include <tests/support/Registration.h>

#include <engine/audio/AudioModule.h>

SL_TEST_REGISTRATION(sl::RegisterAudio(registry););
