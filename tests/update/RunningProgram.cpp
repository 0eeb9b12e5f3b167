// A program with a version mark that stays running until it is killed (at most a minute),
// so the updater's tests can meet a program file in use.

#include <unistd.h>

int main() {
    for (int i = 0; i < 600; ++i) ::usleep(100 * 1000);
    return 0;
}
