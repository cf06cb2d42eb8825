// The tests' precompiled headers are made with this file; it has nothing of its own.
