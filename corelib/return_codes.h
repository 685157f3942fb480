// The return codes that corelib's wrappers store and return: the numbers the
// suite's callers test, kept from the original system so that one code means
// one thing across threads, semaphores and pipes.
#pragma once

inline constexpr unsigned long NO_ERROR = 0;
inline constexpr unsigned long ERROR_PATH_NOT_FOUND = 3;
inline constexpr unsigned long ERROR_ACCESS_DENIED = 5;
inline constexpr unsigned long ERROR_INVALID_HANDLE = 6;
inline constexpr unsigned long ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr unsigned long ERROR_INVALID_PARAMETER = 87;
inline constexpr unsigned long ERROR_TOO_MANY_SEMAPHORES = 100;
inline constexpr unsigned long ERROR_TOO_MANY_SEM_REQUESTS = 103;
inline constexpr unsigned long ERROR_SEM_OWNER_DIED = 105;
inline constexpr unsigned long ERROR_INVALID_NAME = 123;
inline constexpr unsigned long ERROR_MAX_THRDS_REACHED = 164;
inline constexpr unsigned long ERROR_BUSY = 170;
inline constexpr unsigned long ERROR_SEM_NOT_FOUND = 187;
inline constexpr unsigned long ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr unsigned long ERROR_BAD_PIPE = 230;
inline constexpr unsigned long ERROR_PIPE_BUSY = 231;
inline constexpr unsigned long ERROR_NO_DATA = 232;
inline constexpr unsigned long ERROR_PIPE_NOT_CONNECTED = 233;
inline constexpr unsigned long ERROR_MORE_DATA = 234;
inline constexpr unsigned long ERROR_DUPLICATE_NAME = 285;
inline constexpr unsigned long ERROR_EMPTY_MUXWAIT = 286;
inline constexpr unsigned long ERROR_NOT_OWNER = 288;
inline constexpr unsigned long ERROR_TOO_MANY_OPENS = 291;
inline constexpr unsigned long ERROR_WRONG_TYPE = 292;
inline constexpr unsigned long ERROR_TOO_MANY_POSTS = 298;
inline constexpr unsigned long ERROR_ALREADY_POSTED = 299;
inline constexpr unsigned long ERROR_ALREADY_RESET = 300;
inline constexpr unsigned long ERROR_SEM_BUSY = 301;
inline constexpr unsigned long ERROR_INVALID_THREADID = 309;
inline constexpr unsigned long ERROR_TIMEOUT = 640;

// Pipes: the peer has gone, the pipe is no longer connected.
inline constexpr unsigned long PIPE_NOT_CONNECTED_RC = 1;
