// The REXX macro space of a key program: every macro that an ExecuteRexx
// statement names is registered when a key file is written, and the space is
// saved beside the key file as <base>.kms. Until the suite's macro space
// exists, registering checks that the macro file is there and the save and
// load hooks touch no file.
#pragma once

struct KEYPROG_HEADER;
struct KEYPROG_BIN;

// Both register with a message on standard error and return 0, or the
// failed registration's result code (the first failure ends the walk).
int AddAllKeyProgramRexx(KEYPROG_HEADER* header, KEYPROG_BIN* bin);
int AddMacFnc(char* file);
void WriteMacSpace(char* file);
void ReadMacSpace(char* file);
