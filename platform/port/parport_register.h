#pragma once

// The registers of a parallel port that the program may read.
enum class ParportRegister
{
    Data,
    Status,
};
