// Built as a module of the program is built, linked to the libraries a probe names: PROBE_HEADER
// is the header it tries to include. Whether the compiler must find it, the test says.

#include PROBE_HEADER
