// The m2zmodem module's options page (dialog template 1): the option bits as
// check boxes and the priority as radio buttons.
#pragma once

#include "xfer/external/m2z_command_line.h"

// 0 when the template cannot be loaded.
unsigned long CreateM2zOptionsPage(unsigned long module, unsigned long parent, unsigned long owner,
                                   const xfer_external::M2zSettings& settings);
// The page's settings into `settings`; the number of them that changed.
// Destroys the page.
int CloseM2zOptionsPage(unsigned long page, xfer_external::M2zSettings& settings);
