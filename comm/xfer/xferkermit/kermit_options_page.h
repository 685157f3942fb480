// The C-Kermit module's options page (dialog template 1): the option bits as
// check boxes, the receive packet length and the window size as numbers.
#pragma once

#include "xfer/external/kermit_command_line.h"

// 0 when the template cannot be loaded.
unsigned long CreateKermitOptionsPage(unsigned long module, unsigned long parent, unsigned long owner,
                                      const xfer_external::KermitSettings& settings);
// The page's settings into `settings` (a field without a valid number keeps
// its value); the number of them that changed. Destroys the page.
int CloseKermitOptionsPage(unsigned long page, xfer_external::KermitSettings& settings);
