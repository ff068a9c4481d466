#pragma once

// A service the application's groups have not built yet is reached through its own accessor;
// once its group builds it, the field is set and used.
template <class T>
T *serviceOr(T *field)
{
    return field ? field : T::shared();
}
