// The Quorix program.
#include "app/core/startup.h"

int main(int argc, char** argv) { return app_main(argc, argv); }
