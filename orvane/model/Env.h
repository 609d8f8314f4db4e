#pragma once

// The description of the running installation. Only the build number is kept here for now.
class Env
{
public:
    static Env *shared();

    // The build number as a floating-point value; -1 when the build gives none.
    double appBuildNumber;

    Env();
};
