// Linked with every object of one engine library and only what that library says it needs:
// it builds only when the library's declared dependencies cover everything it calls.
int main() { return 0; }
