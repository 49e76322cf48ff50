// A small program that setup files are made from in the tests: its image,
// followed by a payload, is what PrepareWorkspace reads from the end.
int main() { return 0; }
