// Standard input, output and error that are open, whatever the program was started with.
#pragma once

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed (or, without
// /dev/null, the root directory, on which reads and writes fail harmlessly). A
// program started with one of them closed would otherwise hand that number to the
// first file or connection it opens, and its console text would go there. Called
// first thing in main, before anything opens a file.
void OpenClosedStandardDescriptors();
