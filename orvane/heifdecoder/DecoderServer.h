#pragma once

#include "DecoderChild.h"

// The decoder process: started once by the program with one socket, it takes requests on it and
// forks a child for each (DecoderChild), so that libheif is loaded and prepared once, not per
// picture, and each picture still has a process of its own. It tells each request's pipe how its
// child ended. It decodes nothing itself and stops when the program closes the socket; its
// children die with it.
namespace DecoderServer {

// Whether `fd` is the socket the program starts the process with.
bool isControlSocket(int fd);

// Serves requests on `control` until the program goes; the exit status of the process.
int serve(int control, DecoderChild::Job job, DecoderChild::RefusalProbe refused);

} // namespace DecoderServer
