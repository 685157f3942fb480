// A protocol module whose InitModule refuses: a session must leave it out
// and go on with the others.
#include "xfer/protocol_module.h"

extern "C" const char* const ModuleDescription = ProtocolModuleDescription;

extern "C" {
int32_t InitModule(ProtocolModuleInit*, ProtocolModuleInfo*) { return 7; }
int32_t QueryProtocolAbilities(const char*, ProtocolAbilities*) { return 1; }
int32_t CreatePages(unsigned long*, unsigned long, unsigned long) { return 1; }
int32_t DestroyPages() { return 0; }
int32_t SaveSetup(unsigned long) { return 0; }
int32_t ProcessRequest(TransferRequest*) { return RequestNotOurs; }
int32_t UnloadModule() { return 0; }
}
