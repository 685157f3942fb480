// Small file helpers of the transfer modules: heap copies of names, whether
// a file exists, its length, and a free name to keep an old file under.
// Strings returned are new[] arrays the caller delete[]s.
#pragma once

char* DupStr(const char* s);
// 1 when something of that name exists, else 0.
int FileExists(const char* name);
// The file's size; a file that does not exist is made empty first. 0 when it
// cannot be opened.
unsigned long Length(const char* name);
// The size of an open file; its position is left at the end.
unsigned long Length(unsigned long handle);
// `name` with its last two characters replaced by -1 ... -9, then 10 ... 99,
// the first that does not exist ("FILE.ZIP" -> "FILE.Z-1"); `name` itself
// when it does not exist. A file name (after its directory) shorter than two
// characters is lengthened instead, so the new name stays in the same
// directory. Null when all 99 are taken.
char* MakeNewName(const char* name);
