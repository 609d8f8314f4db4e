#version 440
// One pass of a Gaussian blur along `delta`. Read outside its texture, the source is transparent,
// so a blur drawn past the source's edges fades out there. For a drop shadow the pass also lays
// the sharp original over the blurred silhouette in the shadow's colour.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 frame;         // source coordinates = texture coordinates * frame.zw + frame.xy
    vec4 originalFrame; // the same for `original`
    vec2 delta;         // one pixel of the source, along this pass
    float deviation;
    float taps;         // pixels taken on each side, at most maxTaps
    float shadow;       // 1 for a drop shadow, 0 for a plain blur
    vec4 shadowColor;   // premultiplied
};

layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D original;

const int maxTaps = 64;

float inside(vec2 at)
{
    vec2 within = step(vec2(0.0), at) * step(at, vec2(1.0));
    return within.x * within.y;
}

vec4 sourceAt(vec2 at)
{
    return texture(source, at) * inside(at);
}

void main()
{
    vec2 at = qt_TexCoord0 * frame.zw + frame.xy;
    float spread = 2.0 * deviation * deviation;
    vec4 sum = sourceAt(at);
    float total = 1.0;
    for (int i = 1; i <= maxTaps; ++i) {
        if (float(i) > taps)
            break;
        float weight = exp(-float(i * i) / spread);
        sum += (sourceAt(at + float(i) * delta) + sourceAt(at - float(i) * delta)) * weight;
        total += 2.0 * weight;
    }
    vec4 blurred = sum / total;
    if (shadow > 0.5) {
        vec2 originalAt = qt_TexCoord0 * originalFrame.zw + originalFrame.xy;
        vec4 sharp = texture(original, originalAt) * inside(originalAt);
        blurred = sharp + shadowColor * blurred.a * (1.0 - sharp.a);
    }
    fragColor = blurred * qt_Opacity;
}
