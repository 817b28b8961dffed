/* The floor for the browsers' whole-process figures: a plain C process that reads a folder,
 * keeps the files (or with -d the folders) whose names match any of the patterns given
 * (fnmatch without regard to case; every name when none is given) and sorts them without
 * regard to case, in the C locale. It prints how many it kept.
 *   browser_floor [-d] FOLDER [PATTERN...] */
#define _GNU_SOURCE
#include <dirent.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

static int byName(const void* left, const void* right) {
    const char* a = *(const char* const*)left;
    const char* b = *(const char* const*)right;
    const int folded = strcasecmp(a, b);
    return folded != 0 ? folded : strcmp(a, b);
}

int main(int argc, char** argv) {
    int first = 1;
    unsigned char wanted = DT_REG;
    if (argc > 1 && strcmp(argv[1], "-d") == 0) {
        wanted = DT_DIR;
        first = 2;
    }
    if (argc <= first) {
        fprintf(stderr, "usage: browser_floor [-d] FOLDER [PATTERN...]\n");
        return 2;
    }
    DIR* dir = opendir(argv[first]);
    if (!dir) {
        perror(argv[first]);
        return 1;
    }
    size_t count = 0;
    size_t room = 1024;
    char** names = malloc(room * sizeof *names);
    struct dirent* entry;
    while ((entry = readdir(dir))) {
        if (entry->d_name[0] == '.' || entry->d_type != wanted) {
            continue;
        }
        int keep = argc == first + 1;
        for (int i = first + 1; i < argc && !keep; ++i) {
            keep = fnmatch(argv[i], entry->d_name, FNM_CASEFOLD) == 0;
        }
        if (!keep) {
            continue;
        }
        if (count == room) {
            room *= 2;
            names = realloc(names, room * sizeof *names);
        }
        names[count++] = strdup(entry->d_name);
    }
    closedir(dir);
    qsort(names, count, sizeof *names, byName);
    printf("%zu\n", count);
    return 0;
}
