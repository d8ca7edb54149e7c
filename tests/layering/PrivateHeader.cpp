// Built as the window's module is built, with PRIVATE_HEADER naming a header that belongs to
// the inside of a platform library: the compiler must not find it.

#include PRIVATE_HEADER
