// Built as the conversion module is built: every public header of the platform libraries it
// uses must be reachable under its prefixed name.

#include "platform/process/Console.h"
#include "platform/process/Interruption.h"
#include "platform/process/Limits.h"
#include "platform/streams/Exceptions.h"
#include "platform/streams/Files.h"
#include "platform/streams/Streams.h"
