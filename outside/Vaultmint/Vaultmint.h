#pragma once
// The maker of empty exchange database files, loaded at run time from the program folder.
//
//   _createDb(path, length)  makes an empty database at the path (8-bit text of `length`
//                            bytes), replacing a file already there; nothing is returned

extern "C" {
typedef void (*VaultmintCreateDb)(const char* path, int length);
}

#define VAULTMINT_CREATE_DB "_createDb"
