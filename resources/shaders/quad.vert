#version 440
// The unit square placed by a 3 x 3 affine transform, with an optional tilt
// about x and y seen in mild perspective.
layout(location = 0) in vec2 a_pos;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec2 v_local;

layout(std140, binding = 0) uniform vsu {
    vec4 m0;
    vec4 m1;
    vec4 m2;
    vec4 uvRect;
    vec4 rot; // tilt x, tilt y (radians), perspective strength, y sign
} q;

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    v_local = a_pos;
    v_uv = mix(q.uvRect.xy, q.uvRect.zw, a_pos);
    vec3 c = q.m0.xyz * a_pos.x + q.m1.xyz * a_pos.y + q.m2.xyz;
    float w = 1.0;
    if (q.rot.x != 0.0 || q.rot.y != 0.0) {
        vec2 centre = (q.m0.xyz * 0.5 + q.m1.xyz * 0.5 + q.m2.xyz).xy;
        vec3 d = vec3(c.xy - centre, 0.0);
        float cx = cos(q.rot.x);
        float sx = sin(q.rot.x);
        d = vec3(d.x, d.y * cx - d.z * sx, d.y * sx + d.z * cx);
        float cy = cos(q.rot.y);
        float sy = sin(q.rot.y);
        d = vec3(d.x * cy + d.z * sy, d.y, -d.x * sy + d.z * cy);
        w = 1.0 + d.z * q.rot.z;
        c.xy = centre + d.xy;
    }
    gl_Position = vec4(c.x, c.y * q.rot.w, 0.0, w);
}
