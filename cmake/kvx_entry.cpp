// The executable's entry point: hands over to the start-up shim.
int kvx_process_entry(int argc, char** argv);

int main(int argc, char** argv) { return kvx_process_entry(argc, argv); }
