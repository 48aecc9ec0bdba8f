#version 440
// A 3D lookup table (n slices of n x n side by side) or an alpha mask.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 1) uniform fsu {
    float u_size;
    float u_strength;
    int u_mode;
} p;

layout(binding = 2) uniform sampler2D u_tex;
layout(binding = 3) uniform sampler2D u_lut;
layout(binding = 4) uniform sampler2D u_mask;

vec3 slice(vec3 c, float s)
{
    float n = p.u_size;
    vec2 at = vec2((s * n + c.r * (n - 1.0) + 0.5) / (n * n), (c.g * (n - 1.0) + 0.5) / n);
    return texture(u_lut, at).rgb;
}

vec3 lookUp(vec3 c)
{
    float b = c.b * (p.u_size - 1.0);
    float b0 = floor(b);
    float b1 = min(p.u_size - 1.0, b0 + 1.0);
    return mix(slice(c, b0), slice(c, b1), b - b0);
}

void main()
{
    vec4 c = texture(u_tex, v_uv);
    if (p.u_mode == 1) {
        vec4 m = texture(u_mask, v_uv);
        fragColor = c * (dot(m.rgb, vec3(0.333)) * m.a);
        return;
    }
    vec3 rgb = clamp(c.a > 0.0 ? c.rgb / c.a : c.rgb, 0.0, 1.0);
    rgb = mix(rgb, lookUp(rgb), p.u_strength);
    fragColor = vec4(rgb * c.a, c.a);
}
