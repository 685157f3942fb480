// Linked into every test program: the settings and state places of the
// tests' own, set before main, so the settings of whoever runs the tests are
// neither read nor written. A test that saves settings names a place of its
// own besides.
#include <cstdlib>

namespace {

const bool placesSet = [] {
    setenv("XDG_CONFIG_HOME", KALTRIX_TEST_PLACES "/config", 1);
    setenv("XDG_STATE_HOME", KALTRIX_TEST_PLACES "/state", 1);
    return true;
}();

}  // namespace
