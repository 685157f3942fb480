// Raw byte transfer for the load and save walks.
#include "keys/file_action.h"

void file_action::action(char* buffer, unsigned length) {
    switch (action_code) {
        case ACTION_LOAD_KOB:
        case ACTION_LOAD_KEY:
            if (source) source->read(buffer, length);
            break;
        case ACTION_SAVE_KOB:
        case ACTION_SAVE_KEY:
            if (sink) sink->write(buffer, length);
            break;
        default:
            break;
    }
}
