// Build step: makes the initial table files of the program's project folder when it is missing.
#include "data/ProjectTables.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: zv_mkproject SCHEMA_DIR DATA_DIR [STARTER_DIR]\n";
        return 2;
    }
    try {
        if (CreateProjectTables(argv[1], argv[2], argc == 4 ? argv[3] : ""))
            std::cout << "Created project tables in " << argv[2] << "\n";
    } catch (const std::exception& e) {
        std::cerr << "zv_mkproject: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
