// The content tests' own types, registered once before the first test.
#include <tests/support/Registration.h>

#include "TestTypes.h"

SL_TEST_REGISTRATION(registry.Add<sl::test::Mood, sl::test::NoteAsset, sl::test::Shape,
                                  sl::test::Ball, sl::test::Marker, sl::test::Probe>());
