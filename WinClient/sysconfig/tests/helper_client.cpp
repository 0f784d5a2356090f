// The forms library's test log-in, shared rather than copied.
#include "../../forms/tests/helper_client.cpp"
