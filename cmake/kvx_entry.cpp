// The executable's entry point: hands over to the start-up shim.
#include "platform/sdl_main.h"

int main(int argc, char** argv) { kvx_process_entry(argc, argv); }
