// Built as the window's module is built: every public header of the platform libraries must be
// reachable under its prefixed name.

#include "platform/process/Console.h"
#include "platform/process/Interruption.h"
#include "platform/process/Limits.h"
#include "platform/streams/Exceptions.h"
#include "platform/streams/Files.h"
#include "platform/streams/StreamTypes.h"
#include "platform/streams/Streams.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Components.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Geometry.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/OpenDialog.h"
