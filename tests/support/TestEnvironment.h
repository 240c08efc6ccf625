#pragma once
// What every test program sets before Qt starts.

// No test reaches a public metadata server: a disc lookup nobody pointed elsewhere goes to a local
// port that refuses it (children started by a test inherit this too).
void PrepareTestEnvironment();
