// TransferBox: the status box of one transfer of the internal module. It
// owns the worker that runs the kit's transfer function for the chosen
// protocol and the send list, to which files dropped on the window are
// appended while the kit walks it.
#pragma once

#include "giomt/giomt.h"
#include "xfer/xferint/internal_settings.h"
#include "xfer/protocol_module.h"
#include "xfer/xferint/protocol_table.h"
#include "xfer/xferstat/status_box.h"

class TransferBox : public StatusBox {
public:
    TransferBox();
    ~TransferBox() override;

    // Appends {path, no remote name, send} at the end of the send list; the
    // node and the path are the box's from now on.
    void AddDroppedFile(char* path) override;

    // Builds the send list from the host's names (kept as they are, not
    // copied: the host owns them for the length of the request).
    void BuildSendList(char** files, unsigned count);

    // What the worker runs.
    Engine engine = Engine::XmodemReceive;
    bool zmodem = false;
    XferFileNode* send_list = nullptr;
    XferParams* params = nullptr;
    const TransferRequest* request = nullptr;  // the host's: takes the input read beyond the end
    InternalSettings settings;

private:
    void Work();
    int RunKit();

    XferFileNode* sendListTail_ = nullptr;
    unsigned hostNodes_ = 0;  // the first nodes name the host's files
};
