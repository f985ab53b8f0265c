/* The launcher's version. The build names it from the project's own, which
   is set once, in CMake's project(); a build without the project's CMake
   says that it does not know it. */
#ifndef LAUNCHER_VERSION_H
#define LAUNCHER_VERSION_H

#ifndef LAUNCHER_VERSION
#define LAUNCHER_VERSION "unknown (built without the project's CMake)"
#endif

#endif
