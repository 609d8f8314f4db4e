#version 440
// The source cut to a rectangle with round corners, its edge smoothed over one pixel.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;          // in screen pixels
    float cornerRadius; // in screen pixels
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 halfSize = 0.5 * size;
    float rounding = min(cornerRadius, min(halfSize.x, halfSize.y));
    // Distance past the rounded edge: negative inside, positive outside.
    vec2 corner = abs(qt_TexCoord0 * size - halfSize) - (halfSize - rounding);
    float past = length(max(corner, 0.0)) + min(max(corner.x, corner.y), 0.0) - rounding;
    fragColor = texture(source, qt_TexCoord0) * clamp(0.5 - past, 0.0, 1.0) * qt_Opacity;
}
