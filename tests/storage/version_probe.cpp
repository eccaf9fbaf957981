// A do-nothing program: the build embeds a version record in it, as it does
// in the real programs, and the tests read the record back from the file.
int main() { return 0; }
