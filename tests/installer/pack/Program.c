/* The code of the programs qimbal-pack's tests pack: only their resources and
   their layout matter. */
int main(void) { return 0; }
