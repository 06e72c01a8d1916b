// The power-on reset: each console module's own reset, in the order the modules stand.
#include "console/power_on.h"

#include "console/host.h"
#include "console/screen.h"
#include "console/timing.h"
#include "console/toolbox.h"

void AttachPlatform(Platform& platform) {
  AttachHost(platform, RestoreConsole);
  ResetScreen();
  ResetTiming();
  ResetWindowStack();
}
